/** One sample of a dynamometer run, copied from the file without unit conversion. */
export interface RunPoint {
  rpm: number;
  torque: number;
  power: number;
}
