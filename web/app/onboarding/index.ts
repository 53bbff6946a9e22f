// The first-start guide.
export { Onboarding, ONBOARDING_KEY } from "./Onboarding";
