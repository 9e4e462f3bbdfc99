import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { api } from "@/core/api/client";
import { errorMessage } from "@/core/api/error_message";
import { sharedKeys } from "@/core/api/query_keys";
import type { ShopOverview } from "@/core/api/records";
import { toast } from "@/core/toasts";
import { shopKeys } from "./keys";

export async function redeemGiftCard(code: string): Promise<ShopOverview> {
  const { data } = await api.post<ShopOverview>("/shop/gift-cards/redeem", { code });
  return data;
}

/** The returned overview shows at once (balance included), then both reads are refreshed. */
export function useRedeemGiftCard(onRedeemed: () => void) {
  const queryClient = useQueryClient();
  const { t } = useTranslation("boutique");
  return useMutation({
    mutationFn: redeemGiftCard,
    onSuccess: (overview) => {
      onRedeemed();
      if (overview) queryClient.setQueryData(shopKeys.overview(), overview);
      void queryClient.invalidateQueries({ queryKey: shopKeys.overview() });
      void queryClient.invalidateQueries({ queryKey: sharedKeys.notifications() });
    },
    onError: (failure) =>
      toast.error(t("errors.toastTitle"), errorMessage(failure, t("giftCards.redeemError"))),
  });
}
