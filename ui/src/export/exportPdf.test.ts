// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { exportPdf } from './exportPdf';

const log: string[] = [];
let captureFails = false;

vi.mock('./loadExportEngines', () => ({
  loadExportEngines: async () => {
    log.push('load');
    return { domToImage: {}, JsPdf: {} };
  },
}));
vi.mock('./captureCard', () => ({
  captureCard: async () => {
    log.push('capture');
    if (captureFails) throw new Error('drawImage failed');
    return { data: new Uint8ClampedArray(4), width: 1, height: 1 };
  },
}));
vi.mock('./buildReportPdf', () => ({
  buildReportPdf: () => {
    log.push('build');
    return new ArrayBuffer(1);
  },
}));
vi.mock('./handOverDownload', () => ({
  handOverDownload: (_bytes: ArrayBuffer, name: string, type: string) => void log.push(`hand over ${name} as ${type}`),
}));

describe('exportPdf', () => {
  beforeEach(() => {
    log.length = 0;
    captureFails = false;
    window.alert = (message?: string) => void log.push(`alert ${message}`);
  });

  const run = (vehicleName: string) =>
    exportPdf({
      card: document.createElement('div'),
      vehicleName,
      setExportRunning: (running) => void log.push(`running ${running}`),
    });

  it('runs the steps in order, export running first and last', async () => {
    await run('Red Car Two');
    expect(log).toEqual([
      'running true',
      'load',
      'capture',
      'build',
      'hand over Red_Car Two_Dyno.pdf as application/pdf',
      'running false',
    ]);
  });

  it('on a failure shows the message box, hands nothing over and clears export running after it', async () => {
    captureFails = true;
    await run('Mein Fahrzeug');
    expect(log).toEqual([
      'running true',
      'load',
      'capture',
      'alert Fehler beim PDF Export: drawImage failed',
      'running false',
    ]);
  });
});
