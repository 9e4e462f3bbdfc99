// Recruitment: the application types of each project, their categories and forms, the players'
// applications and the interview sessions.
import type {
  ApplicationRecord,
  FormField,
  RecruitmentCategory,
  RecruitmentType,
} from "../../../ui/core/api/records.ts";
import { loadFixture, type ApplicationSeed, type SessionSeed } from "../fixtures.ts";

export interface TypeState {
  type: RecruitmentType;
  projectId: string;
}

export interface ApplicationState {
  app: ApplicationRecord;
  userId: string;
}

export interface Participant {
  userId: string;
  categoryId: string | null;
  status: string;
  registeredAt: number;
}

export interface InterviewSession {
  id: string;
  projectId: string;
  typeId: string;
  name: string;
  description: string | null;
  startsAt: string;
  endsAt: string;
  maxSlots: number | null;
  /** `othersConfirmed`: registrations of players this stand-in does not model. */
  categories: { categoryId: string; name: string; maxSlots: number; othersConfirmed: number }[];
  participants: Participant[];
}

export interface RecruitmentWorld {
  types: Map<string, TypeState>;
  categories: Map<string, RecruitmentCategory[]>;
  forms: Map<string, FormField[]>;
  applications: ApplicationState[];
  sessions: InterviewSession[];
}

/** `ownerOf` turns the fixture's e-mail address into the account's id. */
export function seedRecruitment(now: number, ownerOf: (email: string) => string): RecruitmentWorld {
  const seed = loadFixture<{
    types: (RecruitmentType & { projectId: string })[];
    categories: Record<string, RecruitmentCategory[]>;
    forms: Record<string, FormField[]>;
    applications: ApplicationSeed[];
    sessions: SessionSeed[];
  }>("recruitment.json", now);
  return {
    types: new Map(seed.types.map(({ projectId, ...type }) => [type.id, { type, projectId }])),
    categories: new Map(Object.entries(seed.categories)),
    forms: new Map(Object.entries(seed.forms)),
    applications: seed.applications.map(({ owner, ...app }) => ({
      userId: ownerOf(owner),
      app: {
        ...app,
        answers: app.answers as unknown as ApplicationRecord["answers"],
        status: app.status as ApplicationRecord["status"],
      },
    })),
    sessions: seed.sessions.map((session) => ({
      id: session.id,
      projectId: session.projectId,
      typeId: session.typeId,
      name: session.name,
      description: session.description ?? null,
      startsAt: session.startsAt,
      endsAt: session.endsAt,
      maxSlots: session.maxSlots ?? null,
      categories: session.categories.map((c) => ({
        categoryId: c.categoryId,
        name: c.name,
        maxSlots: c.maxSlots,
        othersConfirmed: c.confirmedCount,
      })),
      participants: [],
    })),
  };
}
