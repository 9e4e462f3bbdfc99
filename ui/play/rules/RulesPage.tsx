import clsx from "clsx";
import { ArrowRight, BookOpen, CheckCircle2 } from "lucide-react";
import { useTranslation } from "react-i18next";
import { usePageBackdrop, useRandomBackground } from "@/core/backdrop";
import { EmptyState, PageHeader, ReadState } from "@/core/widgets";
import { useProjectSelection } from "@/core/project";
import { useRules } from "../api/get_rules";
import { LightMarkup } from "../markup/LightMarkup";
import { ruleAnchor, rulesSections, twoDigits } from "./sections";
import reading from "../reading_page.module.css";
import styles from "./Rules.module.css";

export function RulesPage() {
  const { t } = useTranslation();
  const background = useRandomBackground();
  usePageBackdrop({ backgroundColor: "#050505", tone: "soft", backgroundSrc: background });
  const projectId = useProjectSelection((state) => state.selectedProjectId);
  const query = useRules(projectId);
  const sections = rulesSections(query.data, t("reglement:title"));

  // The page scrolls inside the layout, not the window, so the anchor is reached by scrolling
  // its card into view rather than by changing the address.
  const goTo = (index: number) => (event: React.MouseEvent) => {
    event.preventDefault();
    document
      .getElementById(ruleAnchor(index))
      ?.scrollIntoView({ behavior: "smooth", block: "start" });
  };

  // The server answered nothing, or there is no project to ask about.
  const empty = (
    <div className={reading.emptyPanel}>
      <EmptyState icon={<BookOpen size={22} />} title={t("reglement:empty")} />
    </div>
  );

  return (
    <div className={reading.page} data-testid="rules-page">
      <PageHeader
        eyebrow={t("reglement:eyebrow")}
        title={t("reglement:title")}
        figure={
          sections.length > 0
            ? { label: t("reglement:sectionsLabel"), value: sections.length }
            : undefined
        }
      />
      {projectId === null ? (
        empty
      ) : (
        <ReadState
          read={query}
          isEmpty={() => sections.length === 0}
          loading={
            <div className={styles.body} aria-busy="true">
              <div className={styles.tocPlaceholder} />
              <div className={styles.cards}>
                {[0.82, 0.64, 0.46].map((opacity) => (
                  <div key={opacity} className={styles.placeholder} style={{ opacity }} />
                ))}
              </div>
            </div>
          }
          empty={empty}
        >
          {() => (
            <div className={clsx(styles.body, sections.length === 1 && styles.single)}>
              {sections.length > 1 && (
                <nav
                  className={styles.toc}
                  aria-label={t("reglement:summary")}
                  data-testid="rules-toc"
                >
                  <div className={styles.tocHeading}>{t("reglement:summary")}</div>
                  <ol className={styles.tocList}>
                    {sections.map((section, i) => (
                      <li key={i}>
                        <a href={`#${ruleAnchor(i)}`} className={styles.tocLink} onClick={goTo(i)}>
                          <span className={styles.tocNumber}>{twoDigits(i + 1)}</span>
                          <span className={styles.tocTitle}>{section.title}</span>
                        </a>
                      </li>
                    ))}
                  </ol>
                </nav>
              )}
              <div className={styles.cards}>
                {sections.map((section, i) => (
                  <article
                    key={i}
                    id={ruleAnchor(i)}
                    className={clsx(styles.card, i === 0 && styles.cardFirst)}
                    data-testid="rules-card"
                  >
                    <div className={styles.cardHead}>
                      <span className={styles.badge}>{twoDigits(i + 1)}</span>
                      <div className={styles.cardHeadText}>
                        {i === 0 ? (
                          <span className={clsx(styles.tag, styles.tagMust)}>
                            <CheckCircle2 size={12} aria-hidden="true" />
                            {t("reglement:mustRead")}
                          </span>
                        ) : (
                          <span className={styles.tag}>
                            <ArrowRight size={12} aria-hidden="true" />
                            {t("reglement:section")}
                          </span>
                        )}
                        <h2 className={styles.cardTitle}>{section.title}</h2>
                      </div>
                    </div>
                    <LightMarkup content={section.content} />
                  </article>
                ))}
              </div>
            </div>
          )}
        </ReadState>
      )}
    </div>
  );
}
