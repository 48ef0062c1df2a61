/**
 * One 100 rpm bucket of the comparison grid. `oriTorque`/`oriPower` come from the
 * base run; `tunedTorque_<i>`/`tunedPower_<i>` from the tuning run with series index i.
 */
export interface GridRow {
  rpm: number;
  oriTorque?: number;
  oriPower?: number;
  [tunedKey: `tunedTorque_${number}` | `tunedPower_${number}`]: number | undefined;
}
