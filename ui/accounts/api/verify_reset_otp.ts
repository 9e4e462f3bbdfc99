import { useMutation } from "@tanstack/react-query";
import { api } from "@/core/api/client";
import type { VerifyResetOtpReply, VerifyResetOtpRequest } from "@/core/api/records";

/** Exchanges the e-mailed reset code for the token that allows one password change. */
export async function verifyResetOtp(request: VerifyResetOtpRequest): Promise<string> {
  const { data } = await api.post<VerifyResetOtpReply>("/auth/verify-reset-otp", request);
  return data.resetToken;
}

export function useVerifyResetOtp() {
  return useMutation({ mutationFn: verifyResetOtp });
}
