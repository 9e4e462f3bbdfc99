import { useState } from "react";
import { usePageBackdrop, useRandomBackground } from "@/core/backdrop";
import { useProjectSelection } from "@/core/project";
import { CreateView } from "./CreateView";
import { DetailView } from "./DetailView";
import { HomeView } from "./HomeView";
import { ListView } from "./ListView";
import styles from "./tickets.module.css";

type View =
  { name: "home" } | { name: "list" } | { name: "create" } | { name: "detail"; id: string };

/** The support desk: home, the user's tickets, a new ticket, one ticket's conversation. */
export function TicketsPage() {
  const background = useRandomBackground();
  usePageBackdrop({ backgroundColor: "#0c0c0c", tone: "soft", backgroundSrc: background });
  const projectId = useProjectSelection((state) => state.selectedProjectId);
  const [view, setView] = useState<View>({ name: "home" });

  return (
    <div className={styles.page}>
      {view.name === "home" && (
        <HomeView
          onList={() => setView({ name: "list" })}
          onCreate={() => setView({ name: "create" })}
        />
      )}
      {view.name === "list" && (
        <ListView
          projectId={projectId}
          onBack={() => setView({ name: "home" })}
          onOpen={(id) => setView({ name: "detail", id })}
        />
      )}
      {view.name === "create" && (
        <CreateView
          projectId={projectId}
          onBack={() => setView({ name: "home" })}
          onCreated={() => setView({ name: "list" })}
        />
      )}
      {view.name === "detail" && projectId && (
        <DetailView projectId={projectId} id={view.id} onBack={() => setView({ name: "list" })} />
      )}
    </div>
  );
}
