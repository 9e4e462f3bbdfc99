import { useMutation } from "@tanstack/react-query";
import { api } from "@/core/api/client";

/** Sends a new e-mail code to the account of the session's bearer token. */
export async function sendVerification(): Promise<void> {
  await api.post("/auth/send-verification");
}

export function useSendVerification() {
  return useMutation({ mutationFn: sendVerification });
}
