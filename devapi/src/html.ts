// Small HTML pages of the stand-in: the community site, the hosted payment page and the linking pages.

export function escapeHtml(value: string): string {
  return value.replace(
    /[&<>"']/g,
    (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c] as string,
  );
}

const STYLE = `
  :root { color-scheme: dark; }
  body { margin: 0; min-height: 100vh; display: grid; place-items: center; background: #0c0c0c; color: #eee;
         font: 15px/1.5 system-ui, sans-serif; }
  main { width: min(560px, 92vw); background: #161616; border: 1px solid #2a2a2a; border-radius: 14px; padding: 28px 32px; }
  h1 { margin: 0 0 8px; font-size: 22px; } h2 { font-size: 16px; margin: 20px 0 6px; }
  p, li { color: #bbb; } a { color: #EB6700; }
  table { width: 100%; border-collapse: collapse; margin: 12px 0; } td { padding: 6px 0; border-bottom: 1px solid #262626; }
  td.n { text-align: right; } tfoot td { font-weight: 600; color: #fff; border: 0; }
  form { display: inline; } .row { display: flex; gap: 12px; margin-top: 18px; flex-wrap: wrap; }
  button { font: inherit; padding: 10px 18px; border-radius: 8px; border: 0; cursor: pointer; }
  button.primary { background: linear-gradient(90deg, #EB6700, #ff8b3d); color: #fff; font-weight: 600; }
  button.secondary { background: #262626; color: #ddd; }
  button:focus-visible, input:focus-visible { outline: 2px solid #EB6700; outline-offset: 2px; }
  input { font: inherit; padding: 8px 10px; border-radius: 8px; border: 1px solid #333; background: #0f0f0f; color: #eee; width: 100%; box-sizing: border-box; }
  label { display: block; margin-top: 12px; color: #aaa; font-size: 13px; }
  .badge { display: inline-block; padding: 2px 8px; border-radius: 6px; background: #262626; font-size: 12px; color: #aaa; }
  .ok { color: #22c55e; } .ko { color: #ef4444; }
`;

export function page(title: string, body: string, head = ""): string {
  return `<!doctype html>
<html lang="fr">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escapeHtml(title)}</title>
<style>${STYLE}</style>
${head}
</head>
<body>
<main>
${body}
</main>
</body>
</html>`;
}

/**
 * The last page of a browser flow: it hands the launcher's deep link to the system at once, and keeps a
 * link for browsers that ask before opening another program. `data-deep-link` lets tests read it.
 */
export function deepLinkPage(
  title: string,
  message: string,
  deepLink: string,
  ok: boolean,
): string {
  const href = escapeHtml(deepLink);
  return page(
    title,
    `<h1 class="${ok ? "ok" : "ko"}">${escapeHtml(title)}</h1>
<p>${escapeHtml(message)}</p>
<p><a id="deep-link" data-deep-link="${href}" href="${href}">Retourner au launcher</a></p>
<script>window.location.href = ${JSON.stringify(deepLink).replace(/</g, "\\u003c")};</script>`,
    `<meta http-equiv="refresh" content="0;url=${href}">`,
  );
}
