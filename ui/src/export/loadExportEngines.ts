import type DomToImage from 'dom-to-image-more';
import type { jsPDF } from 'jspdf';

/** The document-to-image renderer and the PDF writer, loaded on the first export. */
export interface ExportEngines {
  domToImage: typeof DomToImage;
  JsPdf: typeof jsPDF;
}

let loading: Promise<ExportEngines> | null = null;

/**
 * Loads the renderer, then the PDF writer, each once per program run; later calls
 * get the same engines at once. A load that fails is forgotten, so the next
 * export tries again.
 */
export function loadExportEngines(): Promise<ExportEngines> {
  loading ??= load().catch((error: unknown) => {
    loading = null;
    throw error;
  });
  return loading;
}

async function load(): Promise<ExportEngines> {
  const domToImage = (await import('dom-to-image-more')).default;
  // The writer's chunk imports its small support chunk; asking for both at once
  // fetches them side by side instead of one after the other. It stands in for the
  // preload links that vite.config.ts turns off, and goes when they come back.
  const [{ jsPDF: JsPdf }] = await Promise.all([import('jspdf'), import('@babel/runtime/helpers/typeof')]);
  return { domToImage, JsPdf };
}
