import { useCallback, useState } from 'react';

/** A polite message for screen readers; each one counts, the same text again included. */
export interface Announcement {
  text: string;
  serial: number;
}

export type Announce = (text: string) => void;

export function useAnnouncement(): [Announcement, Announce] {
  const [announcement, setAnnouncement] = useState<Announcement>({ text: '', serial: 0 });
  const announce = useCallback<Announce>((text) => setAnnouncement((prev) => ({ text, serial: prev.serial + 1 })), []);
  return [announcement, announce];
}

/**
 * The live region that speaks what an action did. It is there from the start:
 * a region made together with its text is not announced. A new serial makes a
 * new text node, so the same text is announced again.
 */
export function LiveAnnouncement({ announcement }: { announcement: Announcement }) {
  return (
    <div className="visually-hidden" role="status" data-testid="announcement">
      <span key={announcement.serial}>{announcement.text}</span>
    </div>
  );
}
