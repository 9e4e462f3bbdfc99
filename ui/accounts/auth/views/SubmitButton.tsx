import { Button, type ButtonProps } from "@/core/widgets";
import styles from "./views.module.css";

interface SubmitButtonProps extends Omit<ButtonProps, "children" | "loading"> {
  label: string;
  running: boolean;
}

/** The views' main button: while a submission runs the spinner takes the place of the text. */
export function SubmitButton({
  label,
  running,
  type = "submit",
  className,
  ...rest
}: SubmitButtonProps) {
  return (
    <Button
      type={type}
      variant="primary"
      size="lg"
      fullWidth
      loading={running}
      aria-label={label}
      className={className ?? styles.submit}
      {...rest}
    >
      {running ? undefined : label}
    </Button>
  );
}
