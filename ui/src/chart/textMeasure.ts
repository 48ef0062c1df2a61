/**
 * Measures label text with the font the chart renders it in. Results are
 * cached per font, so re-laying out on every resize stays cheap.
 */
export class TextMeasure {
  private readonly context: CanvasRenderingContext2D | null;
  private readonly widths = new Map<string, number>();
  private readonly heights = new Map<string, number>();

  constructor(private readonly fontFamily: string) {
    this.context = document.createElement('canvas').getContext('2d');
  }

  width(text: string, fontSize: number): number {
    const key = `${fontSize}|${text}`;
    let width = this.widths.get(key);
    if (width === undefined) {
      width = this.metrics(text, fontSize)?.width ?? text.length * fontSize * 0.6;
      this.widths.set(key, width);
    }
    return width;
  }

  /** The height of a line of text at this size (ascent + descent of the font). */
  lineHeight(fontSize: number): number {
    const key = String(fontSize);
    let height = this.heights.get(key);
    if (height === undefined) {
      const m = this.metrics('0', fontSize);
      const fromFont = m ? m.fontBoundingBoxAscent + m.fontBoundingBoxDescent : NaN;
      height = Number.isFinite(fromFont) && fromFont > 0 ? fromFont : fontSize * 1.2;
      this.heights.set(key, height);
    }
    return height;
  }

  private metrics(text: string, fontSize: number): TextMetrics | null {
    if (!this.context) return null;
    this.context.font = `${fontSize}px ${this.fontFamily}`;
    return this.context.measureText(text);
  }
}
