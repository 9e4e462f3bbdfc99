import { useMutation, useQueryClient } from "@tanstack/react-query";
import { api } from "@/core/api/client";
import { ticketsKeys } from "./keys";

export const CREATE_TIMEOUT_MS = 120_000;

export interface NewTicket {
  type: string;
  title: string;
  description: string;
  files: readonly File[];
}

/** The multipart body in its fixed order; an empty title sends no "title" part at all. */
export function ticketForm(ticket: NewTicket): FormData {
  const form = new FormData();
  form.append("type", ticket.type);
  form.append("description", ticket.description);
  if (ticket.title !== "") form.append("title", ticket.title);
  for (const file of ticket.files) form.append("files", file, file.name);
  return form;
}

export async function createTicket(projectId: string, ticket: NewTicket): Promise<void> {
  await api.post("/tickets", ticketForm(ticket), {
    query: { projectId },
    timeoutMs: CREATE_TIMEOUT_MS,
  });
}

export function useCreateTicket(projectId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (ticket: NewTicket) => createTicket(projectId, ticket),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: ticketsKeys.list(projectId) }),
  });
}
