// A test reporter that ends the run with the list of journeys and how each ended, so a log
// says at a glance which journeys ran on the real launcher.
import path from "node:path";

interface Event {
  type: string;
  data: {
    name: string;
    nesting: number;
    file?: string;
    skip?: boolean | string;
    todo?: boolean | string;
  };
}

export default async function* summary(source: AsyncIterable<Event>): AsyncGenerator<string> {
  const lines: string[] = [];
  let failed = 0;
  for await (const event of source) {
    if ((event.type !== "test:pass" && event.type !== "test:fail") || event.data.nesting !== 0)
      continue;
    const outcome =
      event.type === "test:fail" ? "FAILED " : event.data.skip ? "skipped" : "passed ";
    if (event.type === "test:fail") failed++;
    const file = event.data.file ? path.basename(event.data.file) : "";
    lines.push(`  ${outcome}  ${event.data.name}${file ? `  (${file})` : ""}`);
  }
  yield `\n== journeys on the real launcher: ${lines.length} ran, ${failed} failed\n${lines.join("\n")}\n`;
}
