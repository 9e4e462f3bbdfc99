import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { api } from "@/core/api/client";
import { errorMessage } from "@/core/api/error_message";
import { toast } from "@/core/toasts";
import type { AddToCartBody } from "../model/gift";
import { shopKeys } from "./keys";

export const addCartItem = (body: AddToCartBody) => api.post("/shop/cart/items", body);
export const updateCartItem = (id: string, quantity: number) =>
  api.patch(`/shop/cart/items/${encodeURIComponent(id)}`, { quantity });
export const removeCartItem = (id: string) =>
  api.delete(`/shop/cart/items/${encodeURIComponent(id)}`);
export const clearCart = () => api.delete("/shop/cart");

/**
 * A cart write: on success the overview is read again (no optimistic change: the server's cart is
 * the only truth), without waiting for that read; on failure a toast with the server's message or
 * the operation's own text.
 */
function useCartWrite<A>(write: (args: A) => Promise<unknown>, fallbackKey: string) {
  const queryClient = useQueryClient();
  const { t } = useTranslation("boutique");
  return useMutation({
    mutationFn: write,
    onSuccess: () => void queryClient.invalidateQueries({ queryKey: shopKeys.overview() }),
    onError: (failure) =>
      toast.error(t("errors.toastTitle"), errorMessage(failure, t(fallbackKey))),
  });
}

export const useAddToCart = () => useCartWrite(addCartItem, "errors.cannotAddToCart");
export const useClearCart = () => useCartWrite(() => clearCart(), "errors.cannotClearCart");
