// The PDF writer's support module; loaded only to fetch it beside the writer.
declare module '@babel/runtime/helpers/typeof';
