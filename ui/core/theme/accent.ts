/**
 * The accent colour of tokens.css (`--color-accent`), for the inline styles that add an alpha to a
 * hex colour (a status pill's border and fill), which a custom property cannot take.
 */
export const ACCENT_COLOR = "#EB6700";
