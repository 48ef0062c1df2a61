import { WeightField } from './WeightField';

export interface SettingsFormProps {
  vehicleName: string;
  weight: number;
  onVehicleName(name: string): void;
  onWeight(text: string): void;
}

export function SettingsForm({ vehicleName, weight, onVehicleName, onWeight }: SettingsFormProps) {
  return (
    <div className="settings-form" data-testid="settings-form">
      <div>
        <label className="field-label" htmlFor="vehicle-name">
          Fahrzeug Name
        </label>
        <input
          id="vehicle-name"
          className="field"
          data-testid="vehicle-name-field"
          type="text"
          value={vehicleName}
          autoComplete="off"
          spellCheck={false}
          onChange={(event) => onVehicleName(event.currentTarget.value)}
        />
      </div>
      <div>
        <label className="field-label" htmlFor="vehicle-weight">
          Gewicht (kg)
        </label>
        <WeightField id="vehicle-weight" weight={weight} onChange={onWeight} />
      </div>
    </div>
  );
}
