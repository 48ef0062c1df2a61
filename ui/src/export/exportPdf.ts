import { afterNextPaint } from './afterNextPaint';
import { buildReportPdf } from './buildReportPdf';
import { captureCard } from './captureCard';
import { handOverDownload } from './handOverDownload';
import { loadExportEngines } from './loadExportEngines';
import { measureStep } from './measureStep';
import { reportFileName } from './reportFileName';

export interface ExportPdfRequest {
  /** The chart card, drawn as it looks when the capture runs. */
  card: HTMLElement;
  /** The vehicle name at the press; later edits do not rename this export's file. */
  vehicleName: string;
  setExportRunning(running: boolean): void;
}

/**
 * Writes the chart card as a one-page A4 landscape PDF and hands it to the
 * download. A failure in any step ends the export with the message box; export
 * running is cleared only once that box has been closed.
 *
 * The steps are measured as User Timing entries named "export:…".
 */
export async function exportPdf({ card, vehicleName, setExportRunning }: ExportPdfRequest): Promise<void> {
  setExportRunning(true);
  const fileName = reportFileName(vehicleName);
  try {
    // The capture and the writer hold the thread for a while: show the busy
    // button first.
    await measureStep('export:paint', afterNextPaint);
    const { domToImage, JsPdf } = await measureStep('export:load', loadExportEngines);
    const raster = await measureStep('export:capture', () => captureCard(domToImage, card));
    const bytes = buildReportPdf(JsPdf, raster);
    measureStep('export:handover', () => handOverDownload(bytes, fileName, 'application/pdf'));
  } catch (error) {
    window.alert(`Fehler beim PDF Export: ${messageOf(error)}`);
  } finally {
    setExportRunning(false);
  }
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
