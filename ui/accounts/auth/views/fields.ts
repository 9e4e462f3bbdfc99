import { isValidEmail } from "../email_address";

/**
 * The browser's own check of an e-mail input, as a form would run it before sending: an invalid
 * address gets the field's native message and the focus, and the form does not send.
 */
export function confirmEmailField(input: HTMLInputElement | null, value: string): boolean {
  if (isValidEmail(value)) return true;
  if (input) {
    input.reportValidity();
    input.focus();
  }
  return false;
}
