// The notices of the third-party code in the web document, taken from what the bundler actually put
// into it: every module of every chunk (Rolldown's module graph), traced back to its npm package.
// Writes them as JSON beside Vite's other build metadata (.vite/, which the document store does not
// compile in); packaging turns it into the downloads' notices, the Debian copyright file and the SBOM.
// A package whose licence is not reviewed, or whose licence field is no SPDX expression, fails the
// build with its name until the policy says what applies and why.
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join, sep } from 'node:path';
import type { Plugin } from 'vite';
import { licenseIds, parseLicenseExpression, satisfiedBy } from './spdxExpression.ts';

export interface LicensePolicy {
  /** SPDX identifiers we comply with, each with what it asks of us. */
  accepted: Record<string, string>;
  /** "name@version": the licence that applies where the package's own field is missing or no SPDX. */
  overrides: Record<string, { license: string; why: string }>;
  /** "name": code of others copied into the package, found by a text of its notice. */
  embedded: Record<string, { what: string; license: string; marker: string }[]>;
}

export interface EmbeddedCode {
  what: string;
  license: string;
  notice: string;
}

export interface ThirdPartyPackage {
  name: string;
  version: string;
  /** The SPDX expression that applies. */
  license: string;
  /** The package's own licence field where a reviewed override replaced it. */
  declaredLicense?: string;
  overrideReason?: string;
  purl: string;
  licenseFile: string;
  /** The licence file's full text, with LF line ends. */
  licenseText: string;
  copyright: string[];
  /** Licence comments of the package's bundled sources (the minifier drops them from the bundle). */
  legalComments: string[];
  embedded: EmbeddedCode[];
}

export const NOTICES_FILE = '.vite/third-party.json';

const LICENSE_FILE = /^(licen[cs]e|copying)([.-].*)?$/i;
// What esbuild and Oxc keep as legal comments: /*! … */, //! …, and comments with @license or @preserve.
const LEGAL_COMMENT = /\/\*![\s\S]*?\*\/|\/\*(?:(?!\*\/)[\s\S])*?@(?:license|preserve)[\s\S]*?\*\/|\/\/![^\n]*|\/\/[^\n]*@(?:license|preserve)[^\n]*/g;
// "Copyright (c) …", "Copyright 2013 …", "© 2017 …", "(c) Cure53 and …"; not "the above copyright
// notice" nor a clause "(c) You must …".
const COPYRIGHT = /\bcopyright\s*(?:\(c\)|©|\d{4})/i;
const BARE_C = /(?:^|[\s|])(?:\([cC]\)|©)\s*(?:\d{4}|[A-Z][\w-]*\s(?:and\b|[A-Z]))/;

/** The package folder and name of a module under node_modules (the innermost, for nested installs). */
export function packageOfModule(id: string): { dir: string; name: string } | undefined {
  const path = id.split('?')[0];
  const marker = `${sep}node_modules${sep}`;
  const at = path.lastIndexOf(marker);
  if (path.startsWith('\0') || at < 0) return undefined;
  const rest = path.slice(at + marker.length).split(sep);
  const name = rest[0].startsWith('@') ? `${rest[0]}/${rest[1]}` : rest[0];
  return { dir: path.slice(0, at + marker.length) + name.split('/').join(sep), name };
}

function lf(text: string): string {
  return text.replace(/\r\n?/g, '\n');
}

/** A comment's text without its markers and leading asterisks. */
function commentBody(comment: string): string {
  const body = comment.startsWith('//')
    ? comment.replace(/^\/\/!?/, '')
    : comment.replace(/^\/\*!?/, '').replace(/\*\/$/, '');
  const lines = body.split('\n').map((line) => line.replace(/^\s*\*( |$)?/, '').trimEnd());
  while (lines.length > 0 && lines[0].trim() === '') lines.shift();
  while (lines.length > 0 && lines[lines.length - 1].trim() === '') lines.pop();
  if (lines.length > 0) lines[0] = lines[0].trimStart(); // "/*! text" and "/* @license text"
  return lines.join('\n');
}

function copyrightLines(text: string): string[] {
  return text
    .split('\n')
    .map((line) => line.trim().replace(/\s+/g, ' ').replace(/^@license\s+/, ''))
    .filter((line) => COPYRIGHT.test(line) || BARE_C.test(line));
}

export function purlOf(name: string, version: string): string {
  const [scope, bare] = name.startsWith('@') ? name.split('/') : [undefined, name];
  return `pkg:npm/${scope ? `${encodeURIComponent(scope)}/` : ''}${bare}@${version}`;
}

interface Collected {
  dir: string;
  name: string;
  modules: string[];
}

/** The notices of the packages whose modules are in the bundle; throws naming every package refused. */
export function describePackages(collected: Collected[], policy: LicensePolicy): ThirdPartyPackage[] {
  const accepted = new Set(Object.keys(policy.accepted));
  const refused: string[] = [];
  const packages: ThirdPartyPackage[] = [];
  for (const { dir, name, modules } of collected) {
    const manifest = JSON.parse(readFileSync(join(dir, 'package.json'), 'utf8')) as {
      version?: string;
      license?: unknown;
    };
    const version = manifest.version ?? '0.0.0';
    const key = `${name}@${version}`;
    const declared = typeof manifest.license === 'string' ? manifest.license.trim() : undefined;
    const override = policy.overrides[key];
    const license = override?.license ?? declared;
    if (license === undefined) {
      refused.push(`${key}: its package.json gives no licence`);
      continue;
    }
    const expression = parseLicenseExpression(license);
    if (expression instanceof Error) {
      refused.push(`${key}: ${expression.message}`);
      continue;
    }
    if (!satisfiedBy(expression, accepted)) {
      const unknown = licenseIds(expression).filter((id) => !accepted.has(id));
      refused.push(`${key}: its licence "${license}" is not among the reviewed ones (${unknown.join(', ')})`);
      continue;
    }
    const licenseFile = readdirSync(dir)
      .filter((file) => LICENSE_FILE.test(file))
      .sort()[0];
    if (licenseFile === undefined) {
      refused.push(`${key}: it holds no licence file`);
      continue;
    }
    const licenseText = lf(readFileSync(join(dir, licenseFile), 'utf8')).trim();

    const comments: string[] = [];
    for (const module of modules) {
      const source = lf(readFileSync(module, 'utf8'));
      for (const match of source.matchAll(LEGAL_COMMENT)) {
        const body = commentBody(match[0]);
        if (body !== '' && !comments.includes(body)) comments.push(body);
      }
    }
    const embedded: EmbeddedCode[] = [];
    for (const code of policy.embedded[name] ?? []) {
      const notice = comments.find((comment) => comment.includes(code.marker));
      if (notice === undefined) {
        refused.push(`${key}: the reviewed ${code.what} ("${code.marker}") is no longer in its bundled code`);
        continue;
      }
      embedded.push({ what: code.what, license: code.license, notice });
    }
    const copyright = [...new Set([licenseText, ...comments].flatMap(copyrightLines))];
    packages.push({
      name,
      version,
      license,
      ...(override ? { declaredLicense: declared ?? '', overrideReason: override.why } : {}),
      purl: purlOf(name, version),
      licenseFile,
      licenseText,
      copyright,
      legalComments: comments,
      embedded,
    });
  }
  if (refused.length > 0) {
    throw new Error(
      `third-party licences not accepted (review them in ui/licensing/licensePolicy.json):\n  ${refused.join('\n  ')}`,
    );
  }
  return packages.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
}

export function thirdPartyNotices(policy: LicensePolicy): Plugin {
  return {
    name: 'torkvane:third-party-notices',
    apply: 'build',
    generateBundle(_, bundle) {
      const byDir = new Map<string, Collected>();
      for (const output of Object.values(bundle)) {
        if (output.type !== 'chunk') continue;
        for (const id of Object.keys(output.modules)) {
          const owner = packageOfModule(id);
          if (owner === undefined) continue;
          const entry = byDir.get(owner.dir) ?? { ...owner, modules: [] };
          const file = id.split('?')[0];
          if (existsSync(file) && !entry.modules.includes(file)) entry.modules.push(file);
          byDir.set(owner.dir, entry);
        }
      }
      // The modules in path order, so that the comments come in the same order in every build.
      const collected = [...byDir.values()].map((entry) => ({
        ...entry,
        modules: entry.modules.sort((a, b) => (a < b ? -1 : a > b ? 1 : 0)),
      }));
      const packages = describePackages(collected, policy);
      this.emitFile({ type: 'asset', fileName: NOTICES_FILE, source: `${JSON.stringify(packages, null, 2)}\n` });
    },
  };
}
