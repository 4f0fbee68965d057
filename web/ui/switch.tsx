export type SwitchProps = {
  checked: boolean;
  onChange: (checked: boolean) => void;
  disabled?: boolean;
  id?: string;
  label: string;
};

export function Switch({ checked, onChange, disabled, id, label }: SwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      id={id}
      aria-checked={checked}
      aria-label={label}
      disabled={disabled}
      className="tq-switch"
      onClick={() => onChange(!checked)}
    >
      <span className="tq-switch-knob" />
    </button>
  );
}
