/**
 * The row nearest to a pointer at whole-pixel `x`, given the rows' ascending
 * positions: each row owns the stretch up to and including the midpoint to its
 * right neighbour, so a pointer exactly on a midpoint takes the left row.
 */
export function rowUnderPointer(x: number, positions: readonly number[]): number {
  const n = positions.length;
  if (n <= 1) return 0;
  let low = 0;
  let high = n - 1; // answer in [low, high]
  while (low < high) {
    const k = (low + high) >> 1;
    if (x <= (positions[k] + positions[k + 1]) / 2) high = k;
    else low = k + 1;
  }
  return low;
}
