// What the page's scripts meet that no script of theirs declares: the
// Emscripten modules' factories (the modules' code stands before the page's
// scripts), the module's own names that module-call.js is joined to, and the
// audio worklet's scope.

/** A module of the page's C++, as its factory gives it. */
interface VelkoraModule {
  /** Calls an entry point, every text through the heap (module-call.js). */
  heapCall(name: string, returnType: string, types: string[], args: unknown[]): any;
  ccall(name: string, returnType: string | null, types: string[], args: unknown[]): any;
  UTF8ToString(address: number): string;
  HEAPU8: Uint8Array;
  HEAPF64: Float64Array;
  _malloc(bytes: number): number;
  _free(address: number): void;
  [entryPoint: `_velkora_${string}`]: (...args: number[]) => number;
}
type VelkoraModuleFactory = (options?: Record<string, unknown>) => Promise<VelkoraModule>;

declare var createVelkora: VelkoraModuleFactory;
declare var createVelkoraLab: VelkoraModuleFactory;
declare var createMapWorker: VelkoraModuleFactory | undefined;

// Inside a module's code, where module-call.js is joined to it.
declare const Module: Record<string, unknown>;
declare const HEAPU8: Uint8Array;
declare function _malloc(bytes: number): number;
declare function _free(address: number): void;
declare function ccall(name: string, returnType: string | null, types: string[], args: unknown[]): any;
