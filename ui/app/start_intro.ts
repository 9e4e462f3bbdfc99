// The entry's first import: the intro's clip starts before the rest of the interface is evaluated.
import { introClip, startIntroClip } from "@/core/frame/intro_clip";
import { reportIntroFrame } from "./first_paint";

reportIntroFrame(introClip());
startIntroClip();
