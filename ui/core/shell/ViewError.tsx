import { QueryClientContext } from "@tanstack/react-query";
import { useContext, useEffect } from "react";
import { useTranslation } from "react-i18next";
import { useLocation, useNavigate, useRouteError } from "react-router";
import { FailureNotice } from "../widgets";

/**
 * What a view that failed to draw (or whose chunk failed to load) leaves in its place: the frame,
 * its title bar and the sidebar stay, the player is told, and "Réessayer" draws the view again.
 * The error goes to the console, which the host writes to its log.
 */
export function ViewError() {
  const { t } = useTranslation("common");
  const error = useRouteError();
  const location = useLocation();
  const navigate = useNavigate();
  const queryClient = useContext(QueryClientContext);

  useEffect(() => {
    console.error(`The view ${location.pathname} failed:`, error);
  }, [error, location.pathname]);

  // Going to the same place again clears the router's error and mounts the view anew. What the
  // failed view read is read afresh (its reads are the ones no view holds now), in case an
  // answer it could not draw was the cause.
  const retry = () => {
    queryClient?.removeQueries({ type: "inactive" });
    void navigate(`${location.pathname}${location.search}`, {
      replace: true,
      state: location.state as unknown,
    });
  };

  return (
    <div data-testid="view-error">
      <FailureNotice
        title={t("failure.viewTitle")}
        message={t("failure.viewBody")}
        onRetry={retry}
      />
    </div>
  );
}
