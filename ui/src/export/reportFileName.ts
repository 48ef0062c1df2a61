/**
 * The report's file name: the vehicle name with its first blank (U+0020) turned
 * into "_", then "_Dyno.pdf". Only that one blank changes; tabs and any further
 * blanks stay as typed.
 */
export function reportFileName(vehicleName: string): string {
  return `${vehicleName.replace(' ', '_')}_Dyno.pdf`;
}
