/**
 * A target's verdict, only ever from a measured value: "met" or "NOT met", and
 * "NOT MEASURED" when there is no finite value to judge.
 */
export function verdict(value: number | undefined, isMet: (value: number) => boolean): string {
  if (value === undefined || !Number.isFinite(value)) return 'NOT MEASURED';
  return isMet(value) ? 'met' : 'NOT met';
}
