import { useEffect, useRef, type FormEvent } from 'react';

export interface WeightFieldProps {
  id: string;
  weight: number;
  onChange(text: string): void;
}

/**
 * The weight as a number field. It is left uncontrolled on purpose: while the
 * user types "1e3", the field passes through "1e", which the browser reports
 * as an empty value with bad input. Writing the state back at that moment would
 * wipe the half-typed number, so such moments are skipped.
 */
export function WeightField({ id, weight, onChange }: WeightFieldProps) {
  const inputRef = useRef<HTMLInputElement>(null);

  // Follow the state whenever it differs from what the field already means.
  useEffect(() => {
    const input = inputRef.current;
    if (!input || input.validity.badInput) return;
    if (input.value === '' || Number(input.value) !== weight) input.value = String(weight);
  }, [weight]);

  const handleInput = (event: FormEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    if (input.validity.badInput) return;
    const text = input.value;
    onChange(text);
    // An emptied field means 0 and shows it at once (also when the weight was already 0).
    if (text === '') input.value = '0';
  };

  // Text left unfinished (for example "1e") is not a number when the user moves on.
  const handleBlur = () => {
    const input = inputRef.current;
    if (!input?.validity.badInput) return;
    onChange('');
    input.value = '0';
  };

  return (
    <input
      ref={inputRef}
      id={id}
      className="field"
      data-testid="weight-field"
      type="number"
      step={1}
      autoComplete="off"
      defaultValue={String(weight)}
      onInput={handleInput}
      onBlur={handleBlur}
    />
  );
}
