import { useState, type RefObject } from "react";
import { useTranslation } from "react-i18next";
import { isValidEmail } from "../email_address";

/**
 * The address check a view runs before it sends. An invalid address gets the catalogue's text
 * under the field and the focus; the web view's own bubble, in the web view's language, never
 * shows (the forms are noValidate). The text goes once the address is typed again.
 */
export function useEmailCheck(input: RefObject<HTMLInputElement | null>) {
  const { t } = useTranslation("auth");
  const [invalid, setInvalid] = useState(false);
  return {
    error: invalid ? t("fields.emailInvalid") : undefined,
    confirm(value: string): boolean {
      const valid = isValidEmail(value);
      setInvalid(!valid);
      if (!valid) input.current?.focus();
      return valid;
    },
    edited: () => setInvalid(false),
  };
}
