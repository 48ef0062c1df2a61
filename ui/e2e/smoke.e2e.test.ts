import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PRIVATE_ORIGIN, acceptAlert, alertText, chooseFile, startProgram, waitForDownload, type Program } from './harness';

describe('the program starts', () => {
  let program: Program;
  beforeAll(async () => {
    program = await startProgram();
  });
  afterAll(async () => {
    await program?.close();
  });

  it('loads the start document from the private origin', async () => {
    expect(await program.browser.getUrl()).toBe(`${PRIVATE_ORIGIN}/index.html`);
  });

  it('draws the workspace into #root', async () => {
    const root = await program.browser.execute(() => ({
      children: document.getElementById('root')?.childElementCount ?? 0,
      title: document.title,
    }));
    expect(root.children).toBeGreaterThan(0);
    expect(root.title).toBe('ui');
  });

  it('serves the page icon and the symbol sheet with their types and the origin header', async () => {
    const answers = await program.browser.executeAsync(
      (paths: string[], done: (result: string[][]) => void) => {
        Promise.all(
          paths.map(async (path) => {
            const response = await fetch(path);
            return [
              path,
              String(response.status),
              response.headers.get('content-type') ?? '',
              response.headers.get('access-control-allow-origin') ?? '',
              response.headers.get('content-security-policy') ?? '',
            ];
          }),
        ).then(done, (error: Error) => done([[String(error)]]));
      },
      ['/favicon.svg', '/icons.svg', '/no-such-page'],
    );
    expect(answers).toEqual([
      ['/favicon.svg', '200', 'image/svg+xml', PRIVATE_ORIGIN, ''],
      ['/icons.svg', '200', 'image/svg+xml', PRIVATE_ORIGIN, ''],
      ['/no-such-page', '200', 'text/html', PRIVATE_ORIGIN, ''],
    ]);
  });

  it.each([
    // What a file or a link dropped on the window would open.
    ['a file', () => join(program.home, 'run.csv')],
    ['a web page', () => 'https://example.com/'],
    ['a look-alike host', () => `${PRIVATE_ORIGIN}.example.com/index.html`],
  ])('never leaves the document for %s', async (_what, target) => {
    writeFileSync(join(program.home, 'run.csv'), 'rpm,torque,power\n1000,200,30\n');
    const { browser } = program;
    await browser.execute(() => {
      (window as unknown as { marker: string }).marker = 'still here';
    });
    const address = target();
    await browser.execute((to: string) => {
      window.location.href = to.startsWith('/') ? `file://${to}` : to;
    }, address);
    await browser.pause(1000);
    expect(await browser.getUrl()).toBe(`${PRIVATE_ORIGIN}/index.html`);
    expect(await browser.execute(() => (window as unknown as { marker?: string }).marker)).toBe('still here');
  });
});

// What the platform layer stands in for: the file input, the message box and
// downloads. The page here is driven with small injected elements, so these
// cases hold whatever the workspace looks like.
describe('the web view services', () => {
  let program: Program;
  beforeAll(async () => {
    program = await startProgram();
  });
  afterAll(async () => {
    await program?.close();
  });

  it('hands a chosen file to a file input', async () => {
    const file = join(program.home, 'Run 1.CSV');
    writeFileSync(file, 'rpm,torque,power\n1000,200,30\n');
    await program.browser.execute(() => {
      const input = document.createElement('input');
      input.type = 'file';
      input.accept = '.csv';
      input.id = 'probe-input';
      input.style.display = 'none';
      input.addEventListener('change', () => {
        void input.files?.[0]?.text().then((text) => (input.dataset.read = `${input.files?.[0]?.name}|${text}`));
      });
      document.body.append(input);
    });
    await chooseFile(program.browser, '#probe-input', file);
    const read = await program.browser.waitUntil(
      () => program.browser.execute(() => document.getElementById('probe-input')?.dataset.read ?? ''),
      { timeout: 10_000 },
    );
    expect(read).toBe('Run 1.CSV|rpm,torque,power\n1000,200,30\n');
  });

  it('shows alert() as a modal message box until it is accepted', async () => {
    await program.browser.execute(() => {
      setTimeout(() => {
        alert('CSV Format wird nicht erkannt.');
        document.body.dataset.alertDone = 'yes';
      }, 0);
    });
    expect(await alertText(program.browser)).toBe('CSV Format wird nicht erkannt.');
    await acceptAlert(program.browser);
    await program.browser.waitUntil(() => program.browser.execute(() => document.body.dataset.alertDone === 'yes'));
  });

  it('saves downloads into $HOME/Downloads without replacing a file', async () => {
    const download = (text: string) =>
      program.browser.execute((body: string) => {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([body], { type: 'application/pdf' }));
        link.download = 'Mein_Fahrzeug_Dyno.pdf';
        document.body.append(link);
        link.click();
        link.remove();
      }, text);

    await download('first');
    const first = await waitForDownload(program.downloadDir, 'Mein_Fahrzeug_Dyno.pdf');
    await download('second');
    const second = await waitForDownload(program.downloadDir, 'Mein_Fahrzeug_Dyno (1).pdf');
    expect(program.downloadDir).toBe(join(program.home, 'Downloads'));
    expect(readFileSync(first, 'utf8')).toBe('first');
    expect(readFileSync(second, 'utf8')).toBe('second');
  });
});
