// Validates a CycloneDX JSON document against the schema of its spec version, offline, with the
// validator of @cyclonedx/cyclonedx-library (a pinned devDependency of ui/). Prints what is wrong
// and ends with status 1; status 0 when the document is valid.
//   node tests/release/validate_sbom.mjs <bom.json>
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(new URL('../../ui/package.json', import.meta.url));
const { Spec, Validation } = require('@cyclonedx/cyclonedx-library');

const text = readFileSync(process.argv[2], 'utf8');
const version = JSON.parse(text).specVersion;
const specs = { '1.5': Spec.Version.v1dot5, '1.6': Spec.Version.v1dot6 };
if (!(version in specs)) {
  console.error(`specVersion ${version}: expected 1.5 or 1.6`);
  process.exit(1);
}
// Strict: no property beyond the schema's.
const errors = await new Validation.JsonStrictValidator(specs[version]).validate(text);
if (errors !== null) {
  console.error(JSON.stringify(errors, null, 2));
  process.exit(1);
}
console.log(`valid CycloneDX ${version}`);
