import { useMutation } from "@tanstack/react-query";
import { api } from "@/core/api/client";
import type { ResetPasswordRequest } from "@/core/api/records";

export async function resetPassword(request: ResetPasswordRequest): Promise<void> {
  await api.post("/auth/reset-password", request);
}

export function useResetPassword() {
  return useMutation({ mutationFn: resetPassword });
}
