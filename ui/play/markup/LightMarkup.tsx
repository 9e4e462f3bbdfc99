import { Fragment } from "react";
import { parseInline, parseLightMarkup } from "../model/light_markup";
import styles from "./LightMarkup.module.css";

function Inline({ text }: { text: string }) {
  return (
    <>
      {parseInline(text).map((segment, i) =>
        segment.kind === "bold" ? (
          <strong key={i} className={styles.bold}>
            {segment.text}
          </strong>
        ) : segment.kind === "code" ? (
          <code key={i} className={styles.code}>
            {segment.text}
          </code>
        ) : (
          <Fragment key={i}>{segment.text}</Fragment>
        ),
      )}
    </>
  );
}

/** Patch-note and rules bodies. Texts are rendered as text, never as HTML. */
export function LightMarkup({ content }: { content: string | null | undefined }) {
  return (
    <div className={styles.markup}>
      {parseLightMarkup(content).map((block, i) => {
        switch (block.kind) {
          case "gap":
            return <div key={i} className={styles.gap} aria-hidden="true" />;
          case "list":
            return (
              <ul key={i} className={styles.list}>
                {block.items.map((item, j) => (
                  <li key={j} className={styles.item}>
                    <Inline text={item} />
                  </li>
                ))}
              </ul>
            );
          case "heading": {
            const Tag = block.level === 1 ? "h3" : block.level === 2 ? "h4" : "h5";
            return (
              <Tag key={i} className={styles[`h${block.level}`]}>
                <Inline text={block.text} />
              </Tag>
            );
          }
          case "quote":
            return (
              <blockquote key={i} className={styles.quote}>
                <Inline text={block.text} />
              </blockquote>
            );
          default:
            return (
              <p key={i} className={styles.paragraph}>
                <Inline text={block.text} />
              </p>
            );
        }
      })}
    </div>
  );
}
