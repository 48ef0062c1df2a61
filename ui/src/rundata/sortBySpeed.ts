import type { RunPoint } from './runPoint';

/** Runs this short are sorted by insertion before any merging. */
const RUN_LENGTH = 32;

/** First index in [from, to) whose speed is above `rpm` (after every equal one). */
function upperBound(points: RunPoint[], from: number, to: number, rpm: number): number {
  while (from < to) {
    const mid = (from + to) >>> 1;
    if (points[mid].rpm <= rpm) from = mid + 1;
    else to = mid;
  }
  return from;
}

/** First index in [from, to) whose speed is not below `rpm` (before every equal one). */
function lowerBound(points: RunPoint[], from: number, to: number, rpm: number): number {
  while (from < to) {
    const mid = (from + to) >>> 1;
    if (points[mid].rpm < rpm) from = mid + 1;
    else to = mid;
  }
  return from;
}

function insertionSort(points: RunPoint[], from: number, to: number): void {
  for (let i = from + 1; i < to; i++) {
    const point = points[i];
    let j = i;
    for (; j > from && points[j - 1].rpm > point.rpm; j--) points[j] = points[j - 1];
    points[j] = point;
  }
}

/**
 * Merges the sorted ranges [from, mid) and [mid, to). Only the overlap moves: the left points
 * below the right's first stay, and so do the right points from the left's last on, which for
 * a nearly sorted log is a small part of each range.
 */
function merge(points: RunPoint[], from: number, mid: number, to: number, scratch: RunPoint[]): void {
  const start = upperBound(points, from, mid, points[mid].rpm);
  const end = lowerBound(points, mid, to, points[mid - 1].rpm);
  if (start === mid) return;
  const leftLength = mid - start;
  for (let i = 0; i < leftLength; i++) scratch[i] = points[start + i];
  let left = 0;
  let right = mid;
  let out = start;
  while (left < leftLength && right < end) {
    // Equal speeds: the left one came first in the file.
    points[out++] = points[right].rpm < scratch[left].rpm ? points[right++] : scratch[left++];
  }
  while (left < leftLength) points[out++] = scratch[left++];
}

/**
 * Sorts points by ascending speed in place, stably: equal speeds keep their order, and
 * infinite speeds come last in theirs. Logs come nearly sorted, so merges move little; the
 * comparisons are plain `<` on numbers, which leaves no room for a comparator's mistakes.
 */
export function sortBySpeed(points: RunPoint[]): void {
  const n = points.length;
  for (let from = 0; from < n; from += RUN_LENGTH) insertionSort(points, from, Math.min(from + RUN_LENGTH, n));
  const scratch: RunPoint[] = [];
  for (let width = RUN_LENGTH; width < n; width *= 2) {
    for (let from = 0; from + width < n; from += 2 * width) merge(points, from, from + width, Math.min(from + 2 * width, n), scratch);
  }
}
