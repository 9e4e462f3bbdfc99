import indexHtml from "../../index.html?raw";
import introStart from "../../public/intro_start.js?raw";

/**
 * The entry page's intro as a start finds it: its layer, <video> and clip link moved into the
 * test's document, then its own start-up script run over them, as the engine runs it while
 * parsing the page.
 */
export function openEntryIntro(doc: Document = document) {
  const page = new DOMParser().parseFromString(indexHtml, "text/html");
  for (const id of ["intro-clip-file", "intro"]) {
    const node = page.getElementById(id);
    if (!node) throw new Error(`the entry page has no #${id}`);
    (id === "intro" ? doc.body : doc.head).append(doc.adoptNode(node));
  }
  new Function(introStart)();
}

/** Takes what openEntryIntro added away again. */
export function closeEntryIntro(doc: Document = document) {
  doc.getElementById("intro")?.remove();
  doc.getElementById("intro-clip-file")?.remove();
}
