// Error replies and input checking shared by every route.
// Every refusal is an HttpError carrying French and English texts; the error handler picks the language
// from X-Lang, so a route never formats its own error body.
import type { FastifyRequest } from "fastify";
import type { ErrorBody } from "../../ui/core/api/records.ts";

export type Lang = "fr" | "en";

/** A text in both interface languages. */
export interface Text {
  fr: string;
  en: string;
}

export function text(fr: string, en: string): Text {
  return { fr, en };
}

export class HttpError extends Error {
  readonly status: number;
  readonly texts: Text[];
  /** A list reply even for one text: validation failures are always lists. */
  readonly asList: boolean;

  constructor(status: number, texts: Text | Text[]) {
    const list = Array.isArray(texts) ? texts : [texts];
    super(list.map((t) => t.en).join(" "));
    this.status = status;
    this.texts = list;
    this.asList = Array.isArray(texts);
  }

  body(lang: Lang): ErrorBody {
    const messages = this.texts.map((t) => t[lang]);
    return { message: this.asList ? messages : (messages[0] ?? "") };
  }
}

export function fail(status: number, fr: string, en: string): HttpError {
  return new HttpError(status, text(fr, en));
}

export function notFound(fr: string, en: string): HttpError {
  return fail(404, fr, en);
}

export function langOf(req: FastifyRequest): Lang {
  const header = req.headers["x-lang"];
  const value = (Array.isArray(header) ? header[0] : header)?.trim().toLowerCase() ?? "";
  return value.startsWith("en") ? "en" : "fr";
}

export function pick(req: FastifyRequest, t: Text): string {
  return t[langOf(req)];
}

type Json = Record<string, unknown>;

/**
 * Reads fields of a JSON object body (or a query) and collects every problem, so one reply lists them all.
 * `done()` throws a 400 with the list when anything was wrong.
 */
export class Checker {
  private readonly source: Json;
  /** Query values arrive as texts; body values must already have their JSON type. */
  private readonly fromQuery: boolean;
  private readonly problems: Text[] = [];
  /** After a body of the wrong shape, its fields are not reported one by one as well. */
  private shapeWrong = false;

  constructor(input: unknown, what: "body" | "query" = "body") {
    this.fromQuery = what === "query";
    if (input === undefined || input === null) {
      this.source = {};
    } else if (typeof input === "object" && !Array.isArray(input)) {
      this.source = input as Json;
    } else {
      this.source = {};
      this.shapeWrong = true;
      this.problems.push(
        what === "body"
          ? text(
              "Le corps de la requête doit être un objet JSON.",
              "The request body must be a JSON object.",
            )
          : text("Paramètres de requête invalides.", "Invalid query parameters."),
      );
    }
  }

  has(name: string): boolean {
    return this.source[name] !== undefined && this.source[name] !== null;
  }

  problem(fr: string, en: string): void {
    if (!this.shapeWrong) this.problems.push(text(fr, en));
  }

  /** A text field; blanks around it are kept unless `trim` is set. */
  text(
    name: string,
    opts: { required?: boolean; min?: number; max?: number; trim?: boolean } = {},
  ): string | undefined {
    const raw = this.source[name];
    if (raw === undefined || raw === null) {
      if (opts.required)
        this.problem(`Le champ « ${name} » est requis.`, `The field "${name}" is required.`);
      return undefined;
    }
    if (typeof raw !== "string") {
      this.problem(
        `Le champ « ${name} » doit être un texte.`,
        `The field "${name}" must be a text.`,
      );
      return undefined;
    }
    const value = opts.trim ? raw.trim() : raw;
    if (opts.required && value.trim() === "") {
      this.problem(`Le champ « ${name} » est requis.`, `The field "${name}" is required.`);
      return undefined;
    }
    if (opts.min !== undefined && value.length < opts.min) {
      this.problem(
        `Le champ « ${name} » doit contenir au moins ${opts.min} caractères.`,
        `The field "${name}" must hold at least ${opts.min} characters.`,
      );
      return undefined;
    }
    if (opts.max !== undefined && value.length > opts.max) {
      this.problem(
        `Le champ « ${name} » doit contenir au plus ${opts.max} caractères.`,
        `The field "${name}" must hold at most ${opts.max} characters.`,
      );
      return undefined;
    }
    return value;
  }

  /** A whole number; in a query, a text of digits. */
  int(
    name: string,
    opts: { required?: boolean; min?: number; max?: number } = {},
  ): number | undefined {
    const raw = this.source[name];
    if (raw === undefined || raw === null || raw === "") {
      if (opts.required)
        this.problem(`Le champ « ${name} » est requis.`, `The field "${name}" is required.`);
      return undefined;
    }
    const value =
      this.fromQuery && typeof raw === "string" && /^-?\d+$/.test(raw.trim())
        ? Number(raw.trim())
        : raw;
    if (typeof value !== "number" || !Number.isSafeInteger(value)) {
      this.problem(
        `Le champ « ${name} » doit être un nombre entier.`,
        `The field "${name}" must be a whole number.`,
      );
      return undefined;
    }
    if (
      (opts.min !== undefined && value < opts.min) ||
      (opts.max !== undefined && value > opts.max)
    ) {
      const range = `${opts.min ?? "…"}–${opts.max ?? "…"}`;
      this.problem(
        `Le champ « ${name} » doit être compris entre ${range}.`,
        `The field "${name}" must lie within ${range}.`,
      );
      return undefined;
    }
    return value;
  }

  bool(name: string, opts: { required?: boolean } = {}): boolean | undefined {
    const raw = this.source[name];
    if (raw === undefined || raw === null) {
      if (opts.required)
        this.problem(`Le champ « ${name} » est requis.`, `The field "${name}" is required.`);
      return undefined;
    }
    if (typeof raw !== "boolean") {
      this.problem(
        `Le champ « ${name} » doit être un booléen.`,
        `The field "${name}" must be a boolean.`,
      );
      return undefined;
    }
    return raw;
  }

  oneOf<T extends string>(
    name: string,
    allowed: readonly T[],
    opts: { required?: boolean } = {},
  ): T | undefined {
    const value = this.text(name, opts);
    if (value === undefined) return undefined;
    if (!(allowed as readonly string[]).includes(value)) {
      this.problem(
        `Le champ « ${name} » doit valoir ${allowed.join(", ")}.`,
        `The field "${name}" must be one of ${allowed.join(", ")}.`,
      );
      return undefined;
    }
    return value as T;
  }

  /** The raw value, for fields whose shape the caller checks itself. */
  raw(name: string): unknown {
    return this.source[name];
  }

  done(): void {
    if (this.problems.length > 0) throw new HttpError(400, this.problems);
  }
}

/** The address form of the HTML e-mail input: local part, "@", dot-separated labels. */
export function isEmail(value: string): boolean {
  return /^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?(?:\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$/.test(
    value,
  );
}

export function requireQueryText(req: FastifyRequest, name: string): string {
  const check = new Checker(req.query, "query");
  const value = check.text(name, { required: true, max: 200 });
  check.done();
  return value as string;
}
