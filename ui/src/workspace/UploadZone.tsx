import { useRef, type ChangeEvent } from 'react';
import { CloudUpload } from 'lucide-react';
import { SWAP_FOCUS } from './useCardFeedback';

export interface UploadZoneProps {
  /** The base-run card has the tall zone, a tuning-run card the low one. */
  variant: 'base' | 'tuning';
  onFile(file: File): void;
  testId: string;
  /** The element that tells this zone apart from the other cards' zones. */
  describedBy?: string;
}

/**
 * A dashed zone that opens the file chooser. The hidden input is the real
 * chooser; cancelling it fires no change, so nothing happens.
 */
export function UploadZone({ variant, onFile, testId, describedBy }: UploadZoneProps) {
  const inputRef = useRef<HTMLInputElement>(null);

  const handleChange = (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    const file = input.files?.[0];
    // Clear the choice so that choosing the same file again is a change too.
    input.value = '';
    if (file) onFile(file);
  };

  const base = variant === 'base';
  return (
    <>
      <button
        type="button"
        className={`upload-zone upload-zone--${variant}`}
        data-testid={testId}
        aria-describedby={describedBy}
        {...SWAP_FOCUS}
        onClick={() => inputRef.current?.click()}
      >
        <CloudUpload className="upload-zone__glyph" size={base ? 24 : 16} strokeWidth={2} aria-hidden />
        <span className="upload-zone__text">{base ? 'CSV Datei laden' : 'CSV laden'}</span>
      </button>
      <input
        ref={inputRef}
        className="upload-input"
        data-testid={`${testId}-input`}
        type="file"
        accept=".csv"
        tabIndex={-1}
        onChange={handleChange}
      />
    </>
  );
}
