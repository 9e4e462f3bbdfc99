// The "valid e-mail address" of the HTML standard's <input type="email">, which is deliberately
// looser than RFC 5322: no quoted local parts, no IP literals, but dotless domains are fine.
const VALID_EMAIL =
  /^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?(?:\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$/;

/** The value an e-mail input would hold for this text: line breaks removed, outer blanks trimmed. */
export function sanitizeEmail(text: string): string {
  return text.replace(/[\r\n]/g, "").replace(/^[\t\n\f\r ]+|[\t\n\f\r ]+$/g, "");
}

export function isValidEmail(text: string): boolean {
  return VALID_EMAIL.test(sanitizeEmail(text));
}
