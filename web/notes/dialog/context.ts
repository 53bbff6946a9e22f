import { createContext, useContext } from "react";
import { defaultExportServices, type ExportServices } from "./services";

export const ExportServicesContext = createContext<ExportServices>(defaultExportServices);
export const useExportServices = () => useContext(ExportServicesContext);
