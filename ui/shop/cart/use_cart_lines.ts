import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { errorMessage } from "@/core/api/error_message";
import type { CartItem } from "@/core/api/records";
import { toast } from "@/core/toasts";
import { removeCartItem, updateCartItem } from "../api/cart_items";
import { shopKeys } from "../api/keys";
import { decreaseLine, increaseLine, type LineChange } from "../model/cart";

/** What the player asked a line to become; 0 is the line removed. */
type Wanted = ReadonlyMap<string, number>;

/**
 * The cart lines' minus, plus and bin. Presses count from what the player has asked for so far,
 * not from the last overview, and each line sends one write at a time, the latest wish each time:
 * three quick presses on 3 end at 6, and a second minus on a line being removed sends nothing.
 * The asked-for quantity is shown until the overview read after the last write replaces it.
 */
export function useCartLines() {
  const { t } = useTranslation("boutique");
  const queryClient = useQueryClient();
  const wanted = useRef(new Map<string, number>());
  const [shown, setShown] = useState<Wanted>(new Map());
  const sending = useRef(new Set<string>());

  const publish = useCallback(() => setShown(new Map(wanted.current)), []);

  const drain = useCallback(
    async (id: string) => {
      if (sending.current.has(id)) return;
      sending.current.add(id);
      let sent: number | undefined;
      try {
        for (;;) {
          const quantity = wanted.current.get(id);
          if (quantity === undefined || quantity === sent) {
            // Settled: the overview read now replaces the asked-for count, unless a press came meanwhile.
            await queryClient.invalidateQueries({ queryKey: shopKeys.overview() });
            if (wanted.current.get(id) === sent) break;
            continue;
          }
          try {
            await (quantity === 0 ? removeCartItem(id) : updateCartItem(id, quantity));
          } catch (failure) {
            const fallback =
              quantity === 0 ? "errors.cannotRemoveFromCart" : "errors.cannotUpdateQuantity";
            toast.error(t("errors.toastTitle"), errorMessage(failure, t(fallback)));
            wanted.current.delete(id);
            await queryClient.invalidateQueries({ queryKey: shopKeys.overview() });
            break;
          }
          sent = quantity;
        }
      } finally {
        sending.current.delete(id);
        wanted.current.delete(id);
        publish();
      }
    },
    [queryClient, publish, t],
  );

  const ask = (item: CartItem, change: (line: { quantity: number }) => LineChange) => {
    const from = wanted.current.get(item.id) ?? item.quantity;
    // A line on its way out takes no more presses.
    if (from === 0) return;
    const next = change({ quantity: from });
    wanted.current.set(item.id, next.kind === "delete" ? 0 : next.quantity);
    publish();
    void drain(item.id);
  };

  return {
    /** The quantity to show: the one asked for while it is being written, else the server's. */
    quantity: (item: CartItem) => shown.get(item.id) ?? item.quantity,
    removing: (item: CartItem) => shown.get(item.id) === 0,
    decrease: (item: CartItem) => ask(item, decreaseLine),
    increase: (item: CartItem) => ask(item, increaseLine),
    remove: (item: CartItem) => ask(item, () => ({ kind: "delete" })),
  };
}

export type CartLines = ReturnType<typeof useCartLines>;
