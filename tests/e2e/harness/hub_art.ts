import type { Page } from "playwright-core";

/**
 * The hub's hero column must end above the promo cards' character art. The art is measured by its
 * drawn pixels (the pictures' transparent margins do not count): gives the hero parts that reach
 * into it, as "tag "text" by N px" lines.
 */
export async function heroOverArt(page: Page): Promise<string[]> {
  return page.evaluate(async () => {
    const hero = document.querySelector<HTMLElement>("[data-testid=hub-hero]");
    const pictures = Array.from(
      document.querySelectorAll<HTMLImageElement>("[data-testid=promo-cards] img"),
    );
    if (!hero) return ["no hero column on this screen"];
    await Promise.all(pictures.map((img) => img.decode().catch(() => {})));
    // The top of each picture's opaque part, in page coordinates, over its horizontal extent.
    const art = pictures.map((img) => {
      const box = img.getBoundingClientRect();
      // object-fit: contain, anchored at the left bottom: the drawn picture keeps its proportions.
      const scale = Math.min(box.width / img.naturalWidth, box.height / img.naturalHeight);
      const width = Math.round(img.naturalWidth * scale);
      const height = Math.round(img.naturalHeight * scale);
      const canvas = document.createElement("canvas");
      canvas.width = width;
      canvas.height = height;
      const context = canvas.getContext("2d")!;
      context.drawImage(img, 0, 0, width, height);
      const alpha = context.getImageData(0, 0, width, height).data;
      let firstRow = height;
      search: for (let y = 0; y < height; y++) {
        for (let x = 0; x < width; x++) {
          if (alpha[(y * width + x) * 4 + 3] > 64) {
            firstRow = y;
            break search;
          }
        }
      }
      return { left: box.left, right: box.left + width, top: box.bottom - height + firstRow };
    });
    const offenders: string[] = [];
    for (const part of Array.from(hero.children) as HTMLElement[]) {
      const rect = part.getBoundingClientRect();
      for (const figure of art) {
        const across = rect.left < figure.right && rect.right > figure.left;
        if (across && rect.bottom > figure.top) {
          offenders.push(
            `${part.tagName.toLowerCase()} "${(part.textContent ?? "").trim().slice(0, 30)}" by ${Math.round(rect.bottom - figure.top)} px`,
          );
          break;
        }
      }
    }
    return offenders;
  });
}
