import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useRef, useState } from "react";
import { useLocation, useNavigate } from "react-router";
import { QUERY_STALE_MS } from "@/core/shell";
import { startCheckoutSession } from "../api/checkout_session";
import { shopKeys } from "../api/keys";
import { shopOverviewQuery } from "../api/overview";
import {
  CHECK_INTERVAL_MS,
  checkoutResultFromQuery,
  FIRST_CHECK_DELAY_MS,
  isOrderConfirmed,
  type CheckoutResult,
} from "../model/checkout";

export interface CheckoutState {
  waitingOpen: boolean;
  opening: boolean;
  paymentUrl: string | null;
  pendingOrder: string | null;
  /** Catalogue key of the error shown in the waiting dialog. */
  errorKey: string | null;
  result: CheckoutResult | null;
}

const IDLE: CheckoutState = {
  waitingOpen: false,
  opening: false,
  paymentUrl: null,
  pendingOrder: null,
  errorKey: null,
  result: null,
};

/**
 * Paying: the hosted payment page opens in the system browser; the end is seen either by the
 * order turning paid in the user's overview, or by the launcher's deep link back into the shop.
 */
export function useCheckout(closeCartPanel: () => void) {
  const queryClient = useQueryClient();
  const location = useLocation();
  const navigate = useNavigate();
  const [state, setState] = useState<CheckoutState>(IDLE);
  const closeCart = useRef(closeCartPanel);
  closeCart.current = closeCartPanel;

  const openPayment = (url: string) => void window.api.shell.openExternal(url).catch(() => {});

  // The checkout request out, and the attempt its answer belongs to: closing the dialog (or any
  // end of the checkout) starts a new attempt, so a late answer opens no payment page.
  const requesting = useRef(false);
  const attempt = useRef(0);

  const start = async () => {
    // One order per press: a press while the last request is out makes no second one.
    if (requesting.current) return;
    requesting.current = true;
    const mine = ++attempt.current;
    setState((s) => ({
      ...s,
      waitingOpen: true,
      opening: true,
      paymentUrl: null,
      pendingOrder: null,
      errorKey: null,
    }));
    try {
      const session = await startCheckoutSession();
      if (attempt.current !== mine) {
        setState((s) => ({ ...s, opening: false }));
      } else if (session.url) {
        setState((s) => ({
          ...s,
          opening: false,
          paymentUrl: session.url ?? null,
          pendingOrder: session.orderId ?? null,
        }));
        openPayment(session.url);
      } else {
        setState((s) => ({ ...s, opening: false, errorKey: "checkoutWaiting.noPaymentUrl" }));
      }
      void queryClient.invalidateQueries({ queryKey: shopKeys.overview() });
    } catch {
      setState((s) =>
        attempt.current === mine
          ? { ...s, opening: false, errorKey: "checkoutWaiting.startError" }
          : { ...s, opening: false },
      );
    } finally {
      requesting.current = false;
    }
  };

  const finish = useCallback((result: CheckoutResult) => {
    attempt.current += 1;
    closeCart.current();
    setState((s) => ({ ...s, waitingOpen: false, result }));
  }, []);

  // The confirmation check, while the waiting dialog is open and an order is pending.
  const { waitingOpen, pendingOrder } = state;
  useEffect(() => {
    if (!waitingOpen || !pendingOrder) return;
    let live = true;
    const check = async () => {
      try {
        const overview = await queryClient.fetchQuery({
          ...shopOverviewQuery(true),
          staleTime: QUERY_STALE_MS,
          retry: false,
        });
        if (live && isOrderConfirmed(overview, pendingOrder)) {
          live = false;
          finish("success");
          void queryClient.invalidateQueries({ queryKey: shopKeys.catalog() });
        }
      } catch {
        // A failed check waits for the next one.
      }
    };
    let interval: ReturnType<typeof setInterval> | undefined;
    const first = setTimeout(() => {
      void check();
      interval = setInterval(() => void check(), CHECK_INTERVAL_MS);
    }, FIRST_CHECK_DELAY_MS);
    const onFocus = () => void check();
    const onVisible = () => {
      if (document.visibilityState === "visible") void check();
    };
    window.addEventListener("focus", onFocus);
    document.addEventListener("visibilitychange", onVisible);
    return () => {
      live = false;
      clearTimeout(first);
      clearInterval(interval);
      window.removeEventListener("focus", onFocus);
      document.removeEventListener("visibilitychange", onVisible);
    };
  }, [waitingOpen, pendingOrder, queryClient, finish]);

  // The return from the payment page: "/boutique?checkout=success|cancel".
  useEffect(() => {
    const result = checkoutResultFromQuery(location.search);
    if (!result) return;
    finish(result);
    void queryClient.invalidateQueries({ queryKey: shopKeys.overview() });
    void queryClient.invalidateQueries({ queryKey: shopKeys.catalog() });
  }, [location.search, finish, queryClient]);

  return {
    state,
    start: () => void start(),
    reopen: () => state.paymentUrl && openPayment(state.paymentUrl),
    // The request, if still out, keeps "Payer" busy until it answers; its answer is not shown.
    backToShop: () => {
      attempt.current += 1;
      setState((s) => ({ ...s, waitingOpen: false }));
    },
    dismissResult: () => {
      setState((s) => ({ ...s, result: null, pendingOrder: null }));
      navigate("/boutique", { replace: true });
    },
  };
}
