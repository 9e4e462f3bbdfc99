import { useMutation } from "@tanstack/react-query";
import { api } from "@/core/api/client";
import type { ForgotPasswordRequest } from "@/core/api/records";

export async function forgotPassword(email: string): Promise<void> {
  await api.post("/auth/forgot-password", { email } satisfies ForgotPasswordRequest);
}

export function useForgotPassword() {
  return useMutation({ mutationFn: forgotPassword });
}
