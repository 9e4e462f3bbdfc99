export type MarkupBlock =
  | { kind: "gap" }
  | { kind: "list"; items: string[] }
  | { kind: "heading"; level: 1 | 2 | 3; text: string }
  | { kind: "quote"; text: string }
  | { kind: "paragraph"; text: string };

export type InlineSegment = { kind: "text" | "bold" | "code"; text: string };

const ITEM = /^[-*]\s+(.+)$/s;

/** Line-based markup of patch notes and rules; see the renderer for how blocks look. */
export function parseLightMarkup(content: string | null | undefined): MarkupBlock[] {
  const blocks: MarkupBlock[] = [];
  let list: string[] | null = null;
  const closeList = () => {
    if (list) blocks.push({ kind: "list", items: list });
    list = null;
  };
  for (const rawLine of (content ?? "").split(/\r?\n/)) {
    const line = rawLine.trim();
    const item = ITEM.exec(line);
    if (item) {
      (list ??= []).push(item[1]!);
      continue;
    }
    closeList();
    if (line === "") blocks.push({ kind: "gap" });
    else if (line.startsWith("### "))
      blocks.push({ kind: "heading", level: 3, text: line.slice(4) });
    else if (line.startsWith("## "))
      blocks.push({ kind: "heading", level: 2, text: line.slice(3) });
    else if (line.startsWith("# ")) blocks.push({ kind: "heading", level: 1, text: line.slice(2) });
    else if (line.startsWith("> ")) blocks.push({ kind: "quote", text: line.slice(2) });
    else blocks.push({ kind: "paragraph", text: line });
  }
  closeList();
  return blocks;
}

const INLINE = /\*\*([^*]+)\*\*|`([^`]+)`/g;

/** Bold and code spans, no nesting and no escaping; unmatched markers stay as typed. */
export function parseInline(text: string): InlineSegment[] {
  const segments: InlineSegment[] = [];
  let last = 0;
  for (const match of text.matchAll(INLINE)) {
    const start = match.index;
    if (start > last) segments.push({ kind: "text", text: text.slice(last, start) });
    if (match[1] !== undefined) segments.push({ kind: "bold", text: match[1] });
    else segments.push({ kind: "code", text: match[2]! });
    last = start + match[0].length;
  }
  if (last < text.length) segments.push({ kind: "text", text: text.slice(last) });
  return segments;
}
