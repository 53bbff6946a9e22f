import { Component, type ReactNode } from "react";

interface Props {
  onBack(): void;
  children?: ReactNode;
}

interface State {
  error: string | null;
}

/** Catches a failure anywhere in the reader and offers the way back to the shelf. */
export class ReaderErrorBoundary extends Component<Props, State> {
  state: State = { error: null };

  static getDerivedStateFromError(err: unknown): State {
    return { error: err instanceof Error ? err.message : String(err) };
  }

  render() {
    if (this.state.error === null) return this.props.children;
    return (
      <div className="reader-crash">
        <div className="rc-box">
          <h2>阅读器加载失败</h2>
          <p>{this.state.error}</p>
          <button
            type="button"
            className="btn primary"
            onClick={() => {
              this.setState({ error: null });
              this.props.onBack();
            }}
          >
            返回书架
          </button>
        </div>
      </div>
    );
  }
}
