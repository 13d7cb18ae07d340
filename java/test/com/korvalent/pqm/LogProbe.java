package com.korvalent.pqm;

/**
 * Runs library calls in a JVM of its own, so that a test can look at what they write to the log,
 * standard output and standard error. Each argument is one step.
 */
public final class LogProbe {
    private LogProbe() {}

    public static void main(String[] args) {
        for (String step : args) {
            switch (step) {
                case "init-file":
                    WQmLibrary.init(true);
                    break;
                case "init-console":
                    WQmLibrary.init(false);
                    break;
                case "box-piece": {
                    long shape = WQmLibrary.newBox(10, 10, 10);
                    WQmLibrary.disposePiece(WQmLibrary.newPiece(shape, 1));
                    WQmLibrary.disposeParametric(shape);
                    break;
                }
                case "owned-items": {
                    // A piece and a tool that a workspace holds, disposed and added elsewhere.
                    long workSpace = WQmLibrary.newWorkSpace(0.1f);
                    long other = WQmLibrary.newWorkSpace(0.1f);
                    long shape = WQmLibrary.newBox(10, 10, 10);
                    long piece = WQmLibrary.newPiece(shape, 1);
                    WQmLibrary.WorkSpace_addPiece(workSpace, "stock", piece);
                    long tool = WQmLibrary.WorkSpace_createTool(workSpace, "mill", shape);
                    WQmLibrary.disposeParametric(shape);
                    WQmLibrary.disposePiece(piece);
                    WQmLibrary.disposeTool(tool);
                    WQmLibrary.WorkSpace_addPiece(other, "stock", piece);
                    WQmLibrary.disposeWorkSpace(other);
                    WQmLibrary.disposeWorkSpace(workSpace);
                    break;
                }
                default:
                    throw new IllegalArgumentException("unknown step " + step);
            }
        }
    }
}
