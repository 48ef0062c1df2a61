import { describe, expect, it } from 'vitest';
import { reportFileName } from './reportFileName';

describe('reportFileName', () => {
  it.each([
    ['Mein Fahrzeug', 'Mein_Fahrzeug_Dyno.pdf'],
    ['Red Car Two', 'Red_Car Two_Dyno.pdf'],
    ['', '_Dyno.pdf'],
    [' Golf', '_Golf_Dyno.pdf'],
    ['Golf  GTI', 'Golf_ GTI_Dyno.pdf'],
    ['Golf\tGTI', 'Golf\tGTI_Dyno.pdf'],
    ['Golf\tGTI R', 'Golf\tGTI_R_Dyno.pdf'],
    ['Golf\u00a0GTI', 'Golf\u00a0GTI_Dyno.pdf'],
    ['M3', 'M3_Dyno.pdf'],
  ])('%j gives %j', (name, expected) => {
    expect(reportFileName(name)).toBe(expected);
  });
});
