import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PRIVATE_ORIGIN, startProgram, type Program } from './harness';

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
    const root = await program.browser.execute(() => {
      const element = document.getElementById('root');
      return { children: element?.childElementCount ?? 0, text: document.title };
    });
    expect(root.children).toBeGreaterThan(0);
    expect(root.text).toBe('ui');
  });
});
