import { PdfDict, PdfName, PdfRef, PdfString, bytesToLatin1, readPdf } from './readPdf';
import type { PdfValue } from './readPdf';

/** What tests check of a written report, read back from its bytes. */
export interface ReportPdfFacts {
  /** The first two lines, bytes as characters. */
  header: string;
  pdfVersion: string;
  pageCount: number;
  mediaBox: number[];
  /** Names of the page's image resources. */
  xObjectNames: string[];
  image: {
    keys: string[];
    width: number;
    height: number;
    colorSpace: string;
    bitsPerComponent: number;
    samples: Uint8Array;
  };
  content: {
    keys: string[];
    text: string;
    /** The `cm` matrix in front of the image's `Do`, inside q … Q. */
    imageMatrix: number[];
  };
  info: { keys: string[]; producer: string; creationDate: string };
  catalog: { openActionTargetsPage: boolean; openActionRest: unknown[]; pageLayout: string };
  ids: { hex: boolean[]; values: string[] };
}

function dict(value: PdfValue | undefined, what: string): PdfDict {
  if (!(value instanceof PdfDict)) throw new Error(`${what} is not a dictionary`);
  return value;
}

function nameOf(value: PdfValue | undefined): string {
  if (!(value instanceof PdfName)) throw new Error('name expected');
  return value.name;
}

function plain(value: PdfValue): unknown {
  if (value instanceof PdfName) return `/${value.name}`;
  if (value instanceof PdfRef) return `${value.num} ${value.gen} R`;
  if (value instanceof PdfString) return value.text;
  return value;
}

export function reportPdfFacts(bytes: Uint8Array): ReportPdfFacts {
  const pdf = readPdf(bytes);
  const secondLineEnd = pdf.text.indexOf('\n', pdf.text.indexOf('\n') + 1);
  const header = pdf.text.slice(0, secondLineEnd + 1);

  const catalog = dict(pdf.resolve(pdf.trailer.get('Root')), 'catalog');
  const pages = dict(pdf.resolve(catalog.get('Pages')), 'page tree');
  const kids = pdf.resolve(pages.get('Kids'));
  if (!Array.isArray(kids) || kids.length !== 1) throw new Error('page tree has not exactly one kid');
  const pageRef = kids[0];
  const page = dict(pdf.resolve(pageRef), 'page');
  const resources = dict(pdf.resolve(page.get('Resources')), 'resources');
  const xObjects = dict(pdf.resolve(resources.get('XObject')), 'XObject resources');
  const xObjectNames = xObjects.keys();
  const imageRef = xObjects.get(xObjectNames[0]);
  if (!(imageRef instanceof PdfRef)) throw new Error('image is not an indirect object');
  const imageObject = pdf.objects.get(imageRef.num)!;
  const imageDict = dict(imageObject.value, 'image');

  const contentRef = page.get('Contents');
  if (!(contentRef instanceof PdfRef)) throw new Error('page has not one content stream');
  const contentObject = pdf.objects.get(contentRef.num)!;
  const contentText = bytesToLatin1(contentObject.stream!);
  const drawing = /(?:^|\n)q\n([^\n]*) cm\n\/(\S+) Do\nQ(?:\n|$)/.exec(contentText);

  const info = dict(pdf.resolve(pdf.trailer.get('Info')), 'info');
  const text = (v: PdfValue | undefined) => (v instanceof PdfString ? v.text : String(v));
  const openAction = pdf.resolve(catalog.get('OpenAction'));
  if (!Array.isArray(openAction)) throw new Error('OpenAction is not an array');
  const ids = pdf.trailer.get('ID');
  if (!Array.isArray(ids)) throw new Error('trailer has no /ID array');

  return {
    header,
    pdfVersion: /^%PDF-(\d\.\d)\n/.exec(header)?.[1] ?? '',
    pageCount: Number(pages.get('Count')),
    mediaBox: (page.get('MediaBox') as number[]).map(Number),
    xObjectNames,
    image: {
      keys: imageDict.keys(),
      width: Number(imageDict.get('Width')),
      height: Number(imageDict.get('Height')),
      colorSpace: nameOf(imageDict.get('ColorSpace')),
      bitsPerComponent: Number(imageDict.get('BitsPerComponent')),
      samples: imageObject.stream!,
    },
    content: {
      keys: dict(contentObject.value, 'content').keys(),
      text: contentText,
      imageMatrix:
        drawing && drawing[2] === xObjectNames[0] ? drawing[1].trim().split(/\s+/).map(Number) : [],
    },
    info: {
      keys: info.keys(),
      producer: text(info.get('Producer')),
      creationDate: text(info.get('CreationDate')),
    },
    catalog: {
      openActionTargetsPage:
        openAction[0] instanceof PdfRef && pageRef instanceof PdfRef && openAction[0].num === pageRef.num,
      openActionRest: openAction.slice(1).map(plain),
      pageLayout: nameOf(catalog.get('PageLayout')),
    },
    ids: {
      hex: ids.map((id) => id instanceof PdfString && id.hex),
      values: ids.map((id) => (id instanceof PdfString ? id.text : '')),
    },
  };
}

/** The raster's red, green and blue bytes, as the image must store them. */
export function rgbOf(rgba: Uint8ClampedArray): Uint8Array {
  const rgb = new Uint8Array((rgba.length / 4) * 3);
  for (let i = 0, o = 0; i < rgba.length; i += 4) {
    rgb[o++] = rgba[i];
    rgb[o++] = rgba[i + 1];
    rgb[o++] = rgba[i + 2];
  }
  return rgb;
}

/**
 * "D:" + local date and time + offset sign, hours, minutes as the file table
 * writes it; the sign is "+" only east of UTC.
 */
export function pdfDateOf(date: Date): string {
  const two = (n: number) => String(n).padStart(2, '0');
  const offset = -date.getTimezoneOffset();
  const sign = offset > 0 ? '+' : '-';
  const abs = Math.abs(offset);
  return (
    `D:${date.getFullYear()}${two(date.getMonth() + 1)}${two(date.getDate())}` +
    `${two(date.getHours())}${two(date.getMinutes())}${two(date.getSeconds())}` +
    `${sign}${two(Math.floor(abs / 60))}'${two(abs % 60)}'`
  );
}
