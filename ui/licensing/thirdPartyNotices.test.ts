// The notices plugin in real Vite builds of small fixture projects, whose npm packages are written
// into a temporary node_modules for each case.
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { build } from 'vite';
import { type LicensePolicy, type ThirdPartyPackage, NOTICES_FILE, thirdPartyNotices } from './thirdPartyNotices.ts';
import { parseLicenseExpression, satisfiedBy } from './spdxExpression.ts';

const MIT = 'Copyright (c) 2020 Fixture Author\r\n\r\nPermission is hereby granted, free of charge, …\r\n';

interface FixturePackage {
  name: string;
  license?: string;
  source?: string;
  files?: Record<string, string>;
}

const folders: string[] = [];
afterEach(() => {
  for (const folder of folders.splice(0)) rmSync(folder, { recursive: true, force: true });
});

function write(path: string, text: string) {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, text);
}

/** Builds a project that imports the packages; the notices JSON, or the build's error. */
async function buildWith(packages: FixturePackage[], policy: LicensePolicy): Promise<ThirdPartyPackage[]> {
  const root = mkdtempSync(join(tmpdir(), 'torkvane-notices-'));
  folders.push(root);
  for (const { name, license, source, files } of packages) {
    const dir = join(root, 'node_modules', name);
    write(join(dir, 'package.json'), JSON.stringify({ name, version: '1.0.0', main: 'index.js', license }));
    // A value the bundler cannot fold into the importer, so that the module stays in the bundle.
    write(join(dir, 'index.js'), source ?? `export const value = [${JSON.stringify(name)}, Date.now()];\n`);
    for (const [file, text] of Object.entries(files ?? { LICENSE: MIT })) write(join(dir, file), text);
  }
  const imports = packages.map(({ name }, i) => `import { value as v${i} } from '${name}';`).join('\n');
  write(join(root, 'main.js'), `${imports}\nconsole.log(${packages.map((_, i) => `v${i}`).join(', ')});\n`);
  await build({
    root,
    configFile: false,
    logLevel: 'silent',
    plugins: [thirdPartyNotices(policy)],
    build: { outDir: join(root, 'dist'), rolldownOptions: { input: join(root, 'main.js') } },
  });
  return JSON.parse(readFileSync(join(root, 'dist', NOTICES_FILE), 'utf8')) as ThirdPartyPackage[];
}

const POLICY: LicensePolicy = { accepted: { MIT: 'notice', ISC: 'notice' }, overrides: {}, embedded: {} };

describe('the build refuses a package until its licence is reviewed', () => {
  it.each([
    ['an unreviewed licence', 'GPL-3.0-only', /fixture-copyleft@1\.0\.0: its licence "GPL-3\.0-only" is not among/],
    ['a field that is no SPDX expression', 'MIT OR SEE LICENSE IN FREE.md', /fixture-copyleft@1\.0\.0: .* is no SPDX/],
    ['no licence field', undefined, /fixture-copyleft@1\.0\.0: its package.json gives no licence/],
  ])('%s', async (_, license, message) => {
    await expect(
      buildWith([{ name: 'fixture-fine', license: 'MIT' }, { name: 'fixture-copyleft', license }], POLICY),
    ).rejects.toThrow(message);
  });

  it('a package without a licence file', async () => {
    await expect(buildWith([{ name: 'fixture-bare', license: 'ISC', files: {} }], POLICY)).rejects.toThrow(
      /fixture-bare@1\.0\.0: it holds no licence file/,
    );
  });

  it('a reviewed override says what applies, and the notices keep the declared field and the reason', async () => {
    const policy = {
      ...POLICY,
      overrides: { 'fixture-odd@1.0.0': { license: 'MIT', why: 'its LICENSE is the MIT text' } },
    };
    const [notice] = await buildWith([{ name: 'fixture-odd', license: 'MIT OR SEE LICENSE IN FREE.md' }], policy);
    expect(notice).toMatchObject({
      name: 'fixture-odd',
      license: 'MIT',
      declaredLicense: 'MIT OR SEE LICENSE IN FREE.md',
      overrideReason: 'its LICENSE is the MIT text',
    });
  });
});

describe('what the notices hold of a bundled package', () => {
  it('full licence text with LF ends, copyright lines, licence comments and reviewed embedded code', async () => {
    const source =
      '/*! fixture-lib 1.0.0 | MIT */\n' +
      '/**\n * @license\n * Copyright (c) 2008, Borrowed Code Inc.\n * Redistribution and use … permitted.\n */\n' +
      '// an ordinary comment\nexport const value = Date.now();\n';
    const policy = {
      ...POLICY,
      accepted: { ...POLICY.accepted, 'BSD-3-Clause': 'notice in binary form' },
      embedded: { 'fixture-lib': [{ what: 'the borrowed encoder', license: 'BSD-3-Clause', marker: 'Borrowed Code' }] },
    };
    const [notice] = await buildWith([{ name: 'fixture-lib', license: 'MIT', source }], policy);
    expect(notice.licenseFile).toBe('LICENSE');
    expect(notice.licenseText).toBe(MIT.replace(/\r\n/g, '\n').trim());
    expect(notice.purl).toBe('pkg:npm/fixture-lib@1.0.0');
    expect(notice.copyright).toEqual(['Copyright (c) 2020 Fixture Author', 'Copyright (c) 2008, Borrowed Code Inc.']);
    expect(notice.legalComments).toEqual([
      'fixture-lib 1.0.0 | MIT',
      '@license\nCopyright (c) 2008, Borrowed Code Inc.\nRedistribution and use … permitted.',
    ]);
    expect(notice.embedded).toEqual([
      { what: 'the borrowed encoder', license: 'BSD-3-Clause', notice: notice.legalComments[1] },
    ]);
  });

  it('a reviewed embedded code that is no longer there fails the build', async () => {
    const policy = {
      ...POLICY,
      embedded: { 'fixture-lib': [{ what: 'the borrowed encoder', license: 'MIT', marker: 'Borrowed Code' }] },
    };
    await expect(buildWith([{ name: 'fixture-lib', license: 'MIT' }], policy)).rejects.toThrow(
      /fixture-lib@1\.0\.0: the reviewed the borrowed encoder .* is no longer in its bundled code/,
    );
  });

  it('a scoped package gets an encoded purl', async () => {
    const [notice] = await buildWith([{ name: '@fixture/scoped', license: 'ISC' }], POLICY);
    expect(notice.purl).toBe('pkg:npm/%40fixture/scoped@1.0.0');
  });
});

describe('SPDX expressions', () => {
  const accepted = new Set(['MIT', 'Apache-2.0', 'MPL-2.0', 'Zlib']);
  it.each([
    ['MIT', true],
    ['(MPL-2.0 OR Apache-2.0)', true],
    ['(MIT AND Zlib)', true],
    ['MIT AND GPL-2.0-only', false],
    ['GPL-2.0-only OR MIT', true],
    ['GPL-2.0-or-later WITH Classpath-exception-2.0', false],
  ])('%s: accepted %s', (text, expected) => {
    const tree = parseLicenseExpression(text);
    if (tree instanceof Error) throw tree;
    expect(satisfiedBy(tree, accepted)).toBe(expected);
  });

  it.each(['MIT OR SEE LICENSE IN FEEL-FREE.md', 'UNLICENSED OR', '(MIT', 'MIT)', 'AND MIT', 'MIT WITH', ''])(
    'refuses "%s"',
    (text) => {
      expect(parseLicenseExpression(text)).toBeInstanceOf(Error);
    },
  );
});
