// SPDX licence expressions (SPDX 2.3, annex D): parsed strictly, so that a licence field such as
// "MIT OR SEE LICENSE IN FEEL-FREE.md" is refused instead of half read.

export type LicenseExpression =
  | { kind: 'license'; id: string }
  | { kind: 'with'; license: string; exception: string }
  | { kind: 'and' | 'or'; left: LicenseExpression; right: LicenseExpression };

const ID = /^(?:DocumentRef-[A-Za-z0-9.-]+:)?[A-Za-z0-9.-]+\+?$/;
const OPERATORS = new Set(['AND', 'OR', 'WITH']);

/** The expression's tree, or an Error that says where it stops being SPDX. */
export function parseLicenseExpression(text: string): LicenseExpression | Error {
  const tokens = text.replace(/([()])/g, ' $1 ').trim().split(/\s+/).filter(Boolean);
  let at = 0;
  const fail = (what: string) => new Error(`"${text}" is no SPDX expression: ${what}`);

  function atom(): LicenseExpression | Error {
    const token = tokens[at];
    if (token === undefined) return fail('it ends where a licence is expected');
    if (token === '(') {
      at += 1;
      const inner = or();
      if (inner instanceof Error) return inner;
      if (tokens[at] !== ')') return fail('a bracket is not closed');
      at += 1;
      return inner;
    }
    if (OPERATORS.has(token) || !ID.test(token)) return fail(`"${token}" is no licence identifier`);
    at += 1;
    if (tokens[at] !== 'WITH') return { kind: 'license', id: token };
    const exception = tokens[at + 1];
    if (exception === undefined || OPERATORS.has(exception) || !ID.test(exception)) {
      return fail('WITH names no exception');
    }
    at += 2;
    return { kind: 'with', license: token, exception };
  }
  function and(): LicenseExpression | Error {
    let left = atom();
    while (!(left instanceof Error) && tokens[at] === 'AND') {
      at += 1;
      const right = atom();
      left = right instanceof Error ? right : { kind: 'and', left, right };
    }
    return left;
  }
  function or(): LicenseExpression | Error {
    let left = and();
    while (!(left instanceof Error) && tokens[at] === 'OR') {
      at += 1;
      const right = and();
      left = right instanceof Error ? right : { kind: 'or', left, right };
    }
    return left;
  }

  const tree = or();
  if (tree instanceof Error) return tree;
  if (at !== tokens.length) return fail(`"${tokens[at]}" follows a complete expression`);
  return tree;
}

/** Whether we may comply with the expression using accepted licences only: one side of an OR, both of an AND. */
export function satisfiedBy(expression: LicenseExpression, accepted: ReadonlySet<string>): boolean {
  switch (expression.kind) {
    case 'license':
      return accepted.has(expression.id);
    case 'with':
      return accepted.has(`${expression.license} WITH ${expression.exception}`);
    case 'and':
      return satisfiedBy(expression.left, accepted) && satisfiedBy(expression.right, accepted);
    case 'or':
      return satisfiedBy(expression.left, accepted) || satisfiedBy(expression.right, accepted);
  }
}

/** Every licence identifier the expression names (a WITH as one "id WITH exception"). */
export function licenseIds(expression: LicenseExpression): string[] {
  switch (expression.kind) {
    case 'license':
      return [expression.id];
    case 'with':
      return [`${expression.license} WITH ${expression.exception}`];
    default:
      return [...licenseIds(expression.left), ...licenseIds(expression.right)];
  }
}
