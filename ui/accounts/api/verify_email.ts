import { useMutation } from "@tanstack/react-query";
import { api } from "@/core/api/client";
import type { VerifyEmailRequest } from "@/core/api/records";

export async function verifyEmail(otp: string): Promise<void> {
  await api.post("/auth/verify-email", { otp } satisfies VerifyEmailRequest);
}

export function useVerifyEmail() {
  return useMutation({ mutationFn: verifyEmail });
}
