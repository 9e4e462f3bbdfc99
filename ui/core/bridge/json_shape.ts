/**
 * The pieces the generated checks of the contract (src/bridge/commands.json) are made of, as the
 * host has them in src/bridge/json_shape.hpp: each says why a value does not have a declared
 * shape, in the host's words, or null when it has it. The contract names the JSON types; these
 * only combine them.
 */
export type ShapeCheck = (value: unknown) => string | null;

/** What a value is, in the words of a refusal: "a number", "an array", "null". */
export function jsonKind(value: unknown): string {
  if (value === null) return "null";
  if (value === undefined) return "nothing";
  if (Array.isArray(value)) return "an array";
  switch (typeof value) {
    case "boolean":
      return "a boolean";
    case "string":
      return "a string";
    case "number":
      return "a number";
    case "object":
      return "an object";
    default:
      return typeof value;
  }
}

export const expectedShape =
  (test: (value: unknown) => boolean, expected: string): ShapeCheck =>
  (value) =>
    test(value) ? null : `expected ${expected}, found ${jsonKind(value)}`;

export const arrayShape =
  (item: ShapeCheck, expected: string): ShapeCheck =>
  (value) => {
    if (!Array.isArray(value)) return `expected ${expected}, found ${jsonKind(value)}`;
    return value.some((each) => item(each) !== null)
      ? `expected ${expected}, found an array holding other values`
      : null;
  };

export const alternativesShape =
  (alternatives: ShapeCheck[], expected: string): ShapeCheck =>
  (value) =>
    alternatives.some((check) => check(value) === null)
      ? null
      : `expected ${expected}, found ${jsonKind(value)}`;

/** An object's fields, each with its check and whether it may be left out; read on first use. */
export const objectShape = (
  fields: () => Record<string, readonly [ShapeCheck, boolean]>,
  expected: string,
): ShapeCheck => {
  return (value) => {
    if (typeof value !== "object" || value === null || Array.isArray(value))
      return `expected ${expected}, found ${jsonKind(value)}`;
    for (const [name, [check, optional]] of Object.entries(fields())) {
      if (!Object.hasOwn(value, name)) {
        if (optional) continue;
        return `missing field \`${name}\``;
      }
      const why = check((value as Record<string, unknown>)[name]);
      if (why !== null) return `field \`${name}\`: ${why}`;
    }
    return null;
  };
};
